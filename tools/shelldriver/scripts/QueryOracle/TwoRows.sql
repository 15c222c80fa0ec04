SELECT ALL
    "Orders".ID, 
    "Orders".AMOUNT
FROM
    "Orders"
WHERE
    ("Orders".AMOUNT < 30) OR ("Orders".AMOUNT > 100)
ORDER BY
    "Orders".ID ASC
