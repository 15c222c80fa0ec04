SELECT ALL
    "Orders".CUSTOMER_ID, 
    Sum("Orders".AMOUNT)
FROM
    "Orders"
GROUP BY
    "Orders".CUSTOMER_ID

ORDER BY
    "Orders".CUSTOMER_ID ASC
