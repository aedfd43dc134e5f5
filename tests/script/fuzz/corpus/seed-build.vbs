Function MakeRTFFile(param)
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
Word.ActiveDocument.SaveAs "C:\r\out.doc", 0, False, "", True, "", False, False, False, False, False
Word.ActiveWindow.View.Type = 3
Word.ActiveDocument.Close True
Word.Quit True
Set Word = Nothing
end Function
