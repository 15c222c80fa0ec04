object Badge: TBRWinContainer
  Width = 200
  Height = 40
  object Frame: TBRContainer
    Left = 0
    Top = 0
    Width = 200
    Height = 40
    object Title: TextLabel
      Left = 4
      Top = 4
      Width = 100
      Height = 20
      Caption = 'Badge'
      ControlID = 'TitlePart'
    end
    object Mark: TextLabel
      Left = 110
      Top = 4
      Width = 30
      Height = 20
      Caption = 'mark'
    end
    object Ok: Button
      Left = 150
      Top = 4
      Width = 40
      Height = 20
      Caption = 'OK'
      ControlID = 'OkPart'
      OnClick = OkClick
    end
  end
end
