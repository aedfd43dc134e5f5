Function MakeRTFFile(param)
Set Word = CreateObject("Word.Application")
Word.Documents.Open "C:\r\t.doc"
Word.ActiveDocument.SaveAs "C:\r\t.rtf", 6, False, "", True, "", False, False, False, False, False
Word.ActiveDocument.Close True
Word.Quit True
Set Word = Nothing
end Function
