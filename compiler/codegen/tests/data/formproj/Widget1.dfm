object Widget1: TBRWinContainer
  Width = 200
  Height = 100
  object Frame: TBRContainer
    Left = 0
    Top = 0
    Width = 200
    Height = 100
    object Ok: Button
      Left = 4
      Top = 4
      Width = 60
      Height = 24
      ControlID = 'OkPart'
      OnClick = OkClick
    end
  end
end
