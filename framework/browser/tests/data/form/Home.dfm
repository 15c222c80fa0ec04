object Home: TBRWinContainer
  Width = 105833
  Height = 52917
  OnReady = HomeReady
  OnClose = HomeClose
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
  object Choice: OptionButton
    Left = 30000
    Top = 14000
    Width = 10000
    Height = 6000
    Checked = True
  end
  object Names: ListBox
    Left = 30000
    Top = 22000
    Width = 10000
    Height = 10000
    Items.WideStrings = (
      'Red'
      'Green')
    MultiSelect = True
  end
  object When: DateTimeEdit
    Left = 30000
    Top = 34000
    Width = 10000
    Height = 6000
    Mode = eTimeStamp
    ReadOnly = True
  end
  object Box: Container
    Left = 45000
    Top = 2646
    Width = 10000
    Height = 10000
  end
  object Rect: Rectangle
    Left = 45000
    Top = 14000
    Width = 10000
    Height = 6000
  end
  object Sub: SubForm
    Left = 45000
    Top = 22000
    Width = 10000
    Height = 10000
    Form = 'Other'
  end
  object Tabs: TabControl
    Left = 60000
    Top = 2646
    Width = 30000
    Height = 30000
    ActivePage = Sheet1
    CanGrow = Scroll
    object Sheet1: TabSheet
      Left = 0
      Top = 5000
      Width = 30000
      Height = 25000
    end
    object Tab1: TabButton
      Left = 0
      Top = 0
      Width = 8000
      Height = 5000
      TabSheet = Sheet1
    end
  end
  object Bar: ProgressBar
    Left = 60000
    Top = 34000
    Width = 20000
    Height = 4000
    Position = 30
  end
  object Cal: Calendar
    Left = 2646
    Top = 47000
    Width = 10000
    Height = 5000
  end
  object Tick: Timer
    Left = 15000
    Top = 47000
    Width = 2000
    Height = 2000
    Interval = 250
    OnTimer = GoClick
  end
  object Movie: Flash
    Left = 20000
    Top = 47000
    Width = 5000
    Height = 5000
  end
  object Rows: Repeater
    Left = 30000
    Top = 44000
    Width = 10000
    Height = 5000
  end
  object Drop: DropDown
    Left = 45000
    Top = 44000
    Width = 10000
    Height = 5000
    ButtonStyle = bsSplitButton
  end
  object Logo: Image
    Left = 60000
    Top = 44000
    Width = 10000
    Height = 5000
    Picture = 'logo.png'
    Stretch = False
    StretchMode = smFitX
  end
  object Detail: Band
    Top = 50000
    Height = 2000
    CanGrow = No
    object Amount: TextLabel
      Left = 2646
      Top = 0
      Width = 10000
      Height = 2000
    end
  end
end
