object OrdersForm: TBRWinContainer
  Width = 320
  Height = 240
  OnBeforePrint = OrdersFormBeforePrint
  OnAfterExecute = OrdersFormAfterExecute
  object Detail: Band
    Height = 40
    OnBeforePrint = DetailBeforePrint
    object Amount: TextLabel
      Left = 8
      Top = 8
      Width = 80
      Height = 20
    end
    object Save: Button
      Left = 100
      Top = 8
      Width = 80
      Height = 24
      Caption = 'Save'
    end
    object Badge: OrdersBadge
      Left = 190
      Top = 8
      Width = 160
      Height = 40
    end
  end
end
