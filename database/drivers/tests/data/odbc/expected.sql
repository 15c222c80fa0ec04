== Microsoft SQL Server: rename only
Execute sp_rename '"Order Lines"."QTY"', 'QUANTITY', 'COLUMN'
go
== Microsoft SQL Server: rename with other case
Execute sp_rename '"Order Lines"."qty"', 'QTY', 'COLUMN'
go
== Microsoft SQL Server: same group no type statement
== Microsoft SQL Server: char to money through a temporary column
ALTER TABLE "Order Lines" ADD "TEMP_XX" MONEY
go
UPDATE "Order Lines" SET "TEMP_XX"  = CAST("PRICE" AS MONEY)
go
ALTER TABLE "Order Lines" DROP COLUMN "PRICE"
go
Execute sp_rename '"Order Lines".TEMP_XX', 'PRICE', 'COLUMN'
go
ALTER TABLE "Order Lines" ALTER COLUMN "PRICE" MONEY
go
ALTER TABLE "Order Lines" ALTER COLUMN "PRICE" MONEY
go
== Microsoft SQL Server: int to varchar in place
ALTER TABLE "Order Lines" ALTER COLUMN "CODE" VARCHAR (20)
go
ALTER TABLE "Order Lines" ALTER COLUMN "CODE" VARCHAR (20)
go
ALTER TABLE "Order Lines" ALTER COLUMN "CODE" VARCHAR (20)
go
== Microsoft SQL Server: image to bit through a temporary column
ALTER TABLE "Order Lines" ADD "TEMP_XX" BIT
go
UPDATE "Order Lines" SET "TEMP_XX"  = CAST("FLAG" AS BIT)
go
ALTER TABLE "Order Lines" DROP COLUMN "FLAG"
go
Execute sp_rename '"Order Lines".TEMP_XX', 'FLAG', 'COLUMN'
go
== Microsoft SQL Server: size of an indexed primary key
-- lookup: SELECT CONSTRAINT_NAME FROM INFORMATION_SCHEMA.CONSTRAINT_COLUMN_USAGE WHERE (TABLE_NAME  = 'Order Lines') AND (COLUMN_NAME = 'ID')  [CONSTRAINT_NAME]
-- lookup: SELECT CONSTRAINT_NAME FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS WHERE (TABLE_NAME      = 'Order Lines') AND (CONSTRAINT_TYPE = 'PRIMARY KEY')   [CONSTRAINT_NAME]
ALTER TABLE "Order Lines" DROP CONSTRAINT "C1"
go
ALTER TABLE "Order Lines" ALTER COLUMN "ID" VARCHAR (20)
go
ALTER TABLE "Order Lines" ALTER COLUMN "ID" VARCHAR (20) NOT NULL
go
ALTER TABLE "Order Lines" ADD  PRIMARY KEY ("ID" )
go
ALTER TABLE "Order Lines" ALTER COLUMN "ID" VARCHAR (20)
go
== Microsoft SQL Server: default from nothing to a number
ALTER TABLE "Order Lines" ADD CONSTRAINT "DF_Order Lines_QTY" DEFAULT 5 FOR "QTY"
go
== Microsoft SQL Server: default with a quote on text
-- lookup: SELECT so.name AS Constraint_Name FROM dbo.sysobjects so INNER JOIN dbo.syscolumns sc ON so.parent_obj = sc.id AND so.id = sc.cdefault WHERE (sc.name = 'NOTE') AND (sc.id = OBJECT_ID('"Order Lines"'))  [Constraint_Name]
ALTER TABLE "Order Lines" DROP CONSTRAINT "C1"
go
ALTER TABLE "Order Lines" ADD CONSTRAINT "DF_Order Lines_NOTE" DEFAULT 'it''s' FOR "NOTE"
go
== Microsoft SQL Server: nullability
ALTER TABLE "Order Lines" ALTER COLUMN "NOTE" NVARCHAR (40) NOT NULL 
go
== Microsoft SQL Server: rename of a field with a check
ALTER TABLE "Order Lines" DROP CONSTRAINT "CK_TOTAL_Order Lines"
go
Execute sp_rename '"Order Lines"."AMOUNT"', 'TOTAL', 'COLUMN'
go
ALTER TABLE "Order Lines" ADD CONSTRAINT "CK_TOTAL_Order Lines" CHECK (TOTAL > 0)
go
== Microsoft SQL Server: add
ALTER TABLE "Order Lines" ADD "Unit ""Price""" DECIMAL (10,2)
go
== Microsoft SQL Server: drop with a default
-- lookup: SELECT so.name AS Constraint_Name FROM dbo.sysobjects so INNER JOIN dbo.syscolumns sc ON so.parent_obj = sc.id AND so.id = sc.cdefault WHERE (sc.name = 'NOTE') AND (sc.id = OBJECT_ID('"Order Lines"'))  [Constraint_Name]
ALTER TABLE "Order Lines" DROP CONSTRAINT "C1"
go
ALTER TABLE "Order Lines" DROP "NOTE"
go
== Microsoft SQL Server: rename of a column foreign keys use
-- lookup: SELECT CONSTRAINT_NAME FROM INFORMATION_SCHEMA.CONSTRAINT_COLUMN_USAGE WHERE (TABLE_NAME  = 'Order Lines') AND (COLUMN_NAME = 'REF')  [CONSTRAINT_NAME]
-- lookup: SELECT CONSTRAINT_NAME FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS WHERE (TABLE_NAME      = 'Order Lines') AND (CONSTRAINT_TYPE = 'FOREIGN KEY')   [CONSTRAINT_NAME]
ALTER TABLE "Order Lines" DROP CONSTRAINT "C1"
go
Execute sp_rename '"Order Lines"."REF"', 'REFID', 'COLUMN'
go
== Microsoft SQL Server: type change of a column foreign keys use is refused
-- refused: Column "REF" of table "Order Lines" is used by foreign keys: drop them before changing its type.
== Microsoft SQL Server: drop of a column foreign keys use is refused
-- refused: Column "REF" of table "Order Lines" is used by foreign keys: drop them before dropping it.
== Microsoft SQL Server: primary key not found is refused
-- lookup: SELECT CONSTRAINT_NAME FROM INFORMATION_SCHEMA.CONSTRAINT_COLUMN_USAGE WHERE (TABLE_NAME  = 'Order Lines') AND (COLUMN_NAME = 'ID')  [CONSTRAINT_NAME]
-- refused: No PRIMARY KEY constraint of column "ID" was found in table "Order Lines"; the table is not changed.
== Microsoft SQL Server: old default not found is refused
-- lookup: SELECT so.name AS Constraint_Name FROM dbo.sysobjects so INNER JOIN dbo.syscolumns sc ON so.parent_obj = sc.id AND so.id = sc.cdefault WHERE (sc.name = 'NOTE') AND (sc.id = OBJECT_ID('"Order Lines"'))  [Constraint_Name]
-- refused: No DEFAULT constraint of column "NOTE" was found in table "Order Lines"; the table is not changed.
== MySQL: rename only
ALTER TABLE `Order Lines` CHANGE COLUMN `qty` `quantity` INT (10)
go
ALTER TABLE `Order Lines` MODIFY COLUMN `quantity` INT (10)
go
== MySQL: default only still modifies
ALTER TABLE `Order Lines` MODIFY COLUMN `qty` INT (10)
go
== MySQL: size change of a required column
ALTER TABLE `Order Lines` MODIFY COLUMN `title` VARCHAR (40) NOT NULL
go
ALTER TABLE `Order Lines` MODIFY COLUMN `title` VARCHAR (40) NOT NULL
go
== MySQL: float and unsigned type texts
ALTER TABLE `Order Lines` MODIFY COLUMN `rate` FLOAT (8,2)
go
ALTER TABLE `Order Lines` MODIFY COLUMN `rate` FLOAT (8,2)
go
== MySQL: nullability
ALTER TABLE `Order Lines` MODIFY COLUMN `born` DATE NOT NULL
go
ALTER TABLE `Order Lines` MODIFY COLUMN `born` DATE NOT NULL
go
== MySQL: add and drop
ALTER TABLE `Order Lines` ADD `note``s` VARCHAR (30)
go
== Oracle: rename and retype
ALTER TABLE "Order Lines" ALTER COLUMN "QTY" TO "QUANTITY" ;
go
ALTER TABLE "Order Lines" ALTER COLUMN "QUANTITY" NUMBER (12,2) ;
go
ALTER TABLE "Order Lines" ALTER COLUMN "QUANTITY" NUMBER (12,2)
go
== Oracle: nullability of an indexed field
DROP INDEX "Order Lines"."IX_CODE"
go
ALTER TABLE "Order Lines" ALTER COLUMN "CODE" VARCHAR2 (20) NOT NULL 
go
CREATE INDEX "IX_CODE" ON "Order Lines" ("CODE")
go
== InterBase6: integer to decimal in the catalog
UPDATE rdb$fields SET rdb$field_type   = 16, rdb$field_scale  = 2 WHERE rdb$field_name =  (select rdb$field_source from rdb$relation_fields  WHERE rdb$relation_name = 'Order Lines' AND rdb$field_name      = 'QTY' );
go
ALTER TABLE "Order Lines" ALTER COLUMN "QTY" DECIMAL (9,2)
go
== InterBase6: numeric of five digits
UPDATE rdb$fields SET rdb$field_type   = 10, rdb$field_scale  = 1 WHERE rdb$field_name =  (select rdb$field_source from rdb$relation_fields  WHERE rdb$relation_name = 'Order Lines' AND rdb$field_name      = 'QTY' );
go
ALTER TABLE "Order Lines" ALTER COLUMN "QTY" NUMERIC (5,1)
go
== InterBase6: integer to blob drops and adds
ALTER TABLE "Order Lines" DROP "NOTE" ;
go
ALTER TABLE "Order Lines" ADD "NOTE" BLOB (32000) ;
go
ALTER TABLE "Order Lines" ALTER COLUMN "NOTE" BLOB (32000)
go
== InterBase6: nullability without index work
UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = 1 WHERE (RDB$FIELD_NAME = 'CODE') AND (RDB$RELATION_NAME = 'Order Lines');
go
== SQLite: rename only
ALTER TABLE "Order Lines" ALTER COLUMN "QTY" TO "QUANTITY" ;
go
== SQLite: size of a text
ALTER TABLE "Order Lines" ALTER COLUMN "NOTE" VARCHAR (40)
go
== SQLite: nullability of a uniquely indexed field
DROP INDEX "Order Lines"."IX_CODE"
go
ALTER TABLE "Order Lines" ALTER COLUMN "CODE" CHAR (8) NOT NULL 
go
CREATE UNIQUE INDEX "IX_CODE" ON "Order Lines" ("CODE")
go
== SQLite: add
ALTER TABLE "Order Lines" ADD "AMOUNT" DECIMAL (12,3)
go
== SQLite: drop
ALTER TABLE "Order Lines" DROP "NOTE"
go
== ACCESS: memo to text caps the size at 255
ALTER TABLE `Order Lines` ALTER COLUMN `NOTE` VARCHAR (255)
go
ALTER TABLE `Order Lines` ALTER COLUMN `NOTE` VARCHAR (255)
go
== ACCESS: long integer to integer in place
ALTER TABLE `Order Lines` ALTER COLUMN `QTY` SMALLINT
go
== ACCESS: decimal size writes double
ALTER TABLE `Order Lines` ALTER COLUMN `RATE` DOUBLE
go
== ACCESS: text to autonumber changes nothing
-- shown: No TypeRef can change to AutoNumber.
== ACCESS: long integer to text through a temporary column is refused
-- refused: Changing Access tables is not available on this platform.
== ACCESS: memo to number is refused, not dropped
-- refused: Changing Access tables is not available on this platform.
== ACCESS: in-place change of an indexed column is refused
-- refused: Changing Access tables is not available on this platform.
== ACCESS: rename is refused
-- refused: Changing Access tables is not available on this platform.
== ACCESS: nullability is refused
-- refused: Changing Access tables is not available on this platform.
== ACCESS: default is refused
-- refused: Changing Access tables is not available on this platform.
== ACCESS: add is refused
-- refused: Changing Access tables is not available on this platform.
== ACCESS: drop
ALTER TABLE `Order Lines` DROP `Unit [Price]`
go
