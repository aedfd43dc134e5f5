Function ShowReportWord(param)
Set Word = CreateObject("Word.Application")
Word.Documents.Open "C:\r\out.doc"
Word.Visible = True
end Function
