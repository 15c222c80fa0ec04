object Widget2: TBRWinContainer
  Width = 200
  Height = 50
  object LeftButton: Button
    Left = 0
    Top = 0
    Width = 90
    Height = 24
    OnClick = LeftClick
  end
  object RightButton: Button
    Left = 100
    Top = 0
    Width = 90
    Height = 24
  end
end
