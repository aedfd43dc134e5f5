Function PasteFromBufferWord(param)
Set Word = CreateObject("Word.Application")
Word.Documents.Open "C:\r\t.rtf"
Word.ActiveWindow.Selection.WholeStory
Word.ActiveWindow.Selection.Find.ClearFormatting
Word.ActiveWindow.Selection.Find.Text = "&Буфер/&"
If Word.ActiveWindow.Selection.Find.Execute = True Then
Word.ActiveWindow.Selection.Delete
Word.ActiveWindow.Selection.EndOf
Word.ActiveWindow.Selection.Paste
End If
Word.ActiveWindow.Selection.EndOf
Word.ActiveDocument.SaveAs "C:\r\out.doc"
Word.ActiveDocument.Close True
Word.Quit True
Set Word = Nothing
end Function
