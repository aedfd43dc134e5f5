Dim total
total = 1
Sub Add(n) : total = total + n : End Sub
Function F(n)
  For i = 10 To 1 Step -2
    If i > 3 Then F = F & i Else F = F & "o"
  Next
  Call Add(CInt("5"))
  F = Replace(Mid(F, 2), "o", vbTab) & Len(F)
End Function
Function Deep(p)
Deep = Deep(p)
End Function
