SELECT ALL
    "Orders".ID, 
    "Orders".AMOUNT
FROM
    "Orders"
WHERE
    "Orders".AMOUNT Between 40 AND 80
ORDER BY
    "Orders".ID DESC
