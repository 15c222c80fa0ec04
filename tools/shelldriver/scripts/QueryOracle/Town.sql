SELECT ALL
    "Customers".NAME, 
    "Customers".CITY
FROM
    "Customers"
WHERE
    "Customers".CITY = :TOWN
