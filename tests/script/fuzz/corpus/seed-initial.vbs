Function Initialization(param)
Dim Input
Input = InputBox("",param,"Текст комментария")
Initialization = Input
end Function
