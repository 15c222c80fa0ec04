object Home: TBRWinContainer
  Width = 105833
  Height = 52917
  object Greeting: TextLabel
    Left = 2646
    Top = 2646
    Width = 52917
    Height = 5292
    Caption = 'Hello'
    CanGrow = Yes
    CanShrink = True
  end
  object Go: Button
    Left = 2646
    Top = 10000
    Width = 20000
    Height = 6000
    Caption = 'Go'
    OnClick = GoClick
  end
  object NameEdit: TextEdit
    Left = 2646
    Top = 20000
    Width = 20000
    Height = 6000
    MaxLength = 20
  end
  object Agree: CheckBox
    Left = 2646
    Top = 30000
    Width = 20000
    Height = 6000
    Checked = True
  end
  object Colour: ComboBox
    Left = 2646
    Top = 40000
    Width = 20000
    Height = 6000
  end
end
