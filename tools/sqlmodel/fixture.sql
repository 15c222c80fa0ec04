-- The tables the query table reads, named as the environment names them
-- (quoted, in mixed case, some with blanks). check.sh puts CREATE DATABASE
-- in front.
CREATE TABLE "Customers" (
  "CustomerID" INTEGER NOT NULL PRIMARY KEY,
  "Name" VARCHAR(40),
  "City" VARCHAR(40)
);
CREATE TABLE "Orders" (
  "OrderID" INTEGER NOT NULL PRIMARY KEY,
  "CustomerID" INTEGER,
  "Name" VARCHAR(40),
  "Amount" NUMERIC(18,2),
  "Order Date" DATE
);
CREATE TABLE "Order Lines" (
  "OrderID" INTEGER,
  "Product" VARCHAR(40),
  "Quantity" INTEGER,
  "Unit Price" NUMERIC(18,2)
);
COMMIT;
INSERT INTO "Customers" VALUES (1, 'Ada', 'Leeds');
INSERT INTO "Customers" VALUES (2, 'Bob', 'York');
INSERT INTO "Customers" VALUES (3, 'O''Hara', 'Cork');
INSERT INTO "Orders" VALUES (10, 1, 'first', 12.50, '2026-01-02');
INSERT INTO "Orders" VALUES (11, 1, 'second', 7.00, '2026-02-03');
INSERT INTO "Orders" VALUES (12, 2, 'third', 99.90, '2026-03-04');
INSERT INTO "Orders" VALUES (13, NULL, 'stray', 1.00, NULL);
INSERT INTO "Order Lines" VALUES (10, 'pen', 3, 1.50);
INSERT INTO "Order Lines" VALUES (10, 'ink', 1, 8.00);
INSERT INTO "Order Lines" VALUES (12, 'desk', 1, 99.90);
COMMIT;
