object Shipments: TBRWinContainer
  Width = 84667
  Height = 63500
  object Frame: Panel
    Left = 2646
    Top = 2646
    Width = 52917
    Height = 26458
    object Inner: Button
      Left = 2646
      Top = 2646
      Width = 21167
      Height = 6350
      Caption = 'Inner'
    end
  end
  object Due: DateTimeEdit
    Left = 2646
    Top = 31750
    Width = 37042
    Height = 5292
    object DueEdit: DateTimeInplaceEdit
      Left = 265
      Top = 265
      Width = 31750
      Height = 4762
    end
    object DueButton: DateTimeInplaceButton
      Left = 32015
      Top = 265
      Width = 4762
      Height = 4762
    end
  end
  object Ruler: Button
    DesigntimeOnly = True
  end
  object __NavigationPanel: Panel
    object NavFirst: Button
    end
  end
end
