SELECT ALL
    "Joined".AMOUNT, 
    "Joined".NAME
FROM
    "Joined"
WHERE
    "Joined".AMOUNT > 100
ORDER BY
    "Joined".NAME ASC
