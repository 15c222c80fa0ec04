object OrdersReport: TBRWinContainer
  Width = 600
  Height = 400
  OnBeforeExecute = OrdersReportBeforeExecute
  object GHeader1: Band
    Height = 20
  end
  object Detail: Band
    Height = 20
    object Total: TextLabel
      Left = 8
      Top = 0
      Width = 80
      Height = 20
    end
    object Sum: TextLabel
      Left = 100
      Top = 0
      Width = 80
      Height = 20
    end
  end
  object GFooter0: Band
    Height = 20
  end
end
