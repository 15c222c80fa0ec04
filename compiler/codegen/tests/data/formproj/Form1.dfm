object Form1: TBRWinContainer
  Width = 84667
  Height = 63500
  Color = clSilver
  DataSource = Customers
  OnBeforePrint = Form1BeforePrint
  object SaveButton: Button
    Left = 8
    Top = 8
    Width = 80
    Height = 24
    Caption = 'it''s'
    OnClick = SaveButtonClick
  end
  object NameEdit: TextEdit
    Left = 8
    Top = 40
    Width = 120
    Height = 20
  end
end
