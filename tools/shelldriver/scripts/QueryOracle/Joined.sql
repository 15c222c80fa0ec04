SELECT ALL
    "Customers".NAME, 
    "Orders".AMOUNT
FROM
    ("Customers" INNER JOIN "Orders" ON ("Customers".ID="Orders".CUSTOMER_ID))
WHERE
    "Orders".AMOUNT > 50
ORDER BY
    "Orders".AMOUNT ASC
