Dim x As Integer
x = 1 _
  + 2
y = 3 :
#If DEBUG Then
z = &HFF
#Else
z = 0
#End If
#Const FEATURE = False
#If FEATURE Then
w = 1
#End If
REM a remark
v = "say ""hi""" ' trailing
[Dim] = [End]
s = "open
t = #FF0000 + #65
