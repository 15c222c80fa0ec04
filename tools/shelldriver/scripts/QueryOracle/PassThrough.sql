SELECT ALL
    "Orders".ID, 
    "Orders".AMOUNT
FROM
    "Orders"
ORDER BY
    "Orders".AMOUNT DESC ROWS 3
