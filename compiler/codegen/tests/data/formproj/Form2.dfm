object Form2: TBRWinContainer
  Width = 100
  Height = 100
  object Lonely: Button
    Left = 0
    Top = 0
    Width = 10
    Height = 10
  end
end
