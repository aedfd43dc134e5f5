Function PasteFromBufferExcel(param)
Set Excel = CreateObject("Excel.Application")
Excel.Workbooks.Open "C:\r\out.xls"
If Excel.Cells.Find ("&Рис1/&").Activate = True Then
Excel.ActiveCell.FormulaR1C1 = ""
Excel.ActiveSheet.Paste
Excel.Range("A1").Select
End If
Excel.ActiveWorkbook.Save
Excel.Visible = True
end Function
