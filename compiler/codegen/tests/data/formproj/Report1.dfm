object Report1: TBRWinContainer
  Width = 600
  Height = 400
  OnBeforePrint = Report1BeforePrint
  object Total: TextLabel
    Left = 8
    Top = 8
    Width = 80
    Height = 20
  end
  object Average: TextLabel
    Left = 8
    Top = 30
    Width = 80
    Height = 20
  end
  object Price: TextLabel
    Left = 8
    Top = 52
    Width = 80
    Height = 20
  end
end
