SELECT ALL
    "Orders".AMOUNT
FROM
    "Orders"
