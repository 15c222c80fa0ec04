== add field
//add field NAME
ALTER TABLE T ADD NAME VARCHAR(30) DEFAULT 'it''s' NOT NULL COLLATE UNICODE;

//add field AMOUNT
ALTER TABLE T ADD AMOUNT NUMERIC(15,2) DEFAULT 0;
== drop field
//delete field NOTE
ALTER TABLE T DROP NOTE;
== rename field
//modify field OLD_NAME [name] 
ALTER TABLE T ALTER COLUMN OLD_NAME TO NEW_NAME;
== retype in place
//modify field QTY [type] 
ALTER TABLE T ALTER COLUMN QTY TYPE INTEGER;
== retype by rebuild
//modify field CODE [type] 
ALTER TABLE T DROP CODE;
ALTER TABLE T ADD CODE DATE;
== resize text
//modify field WIDE [size] 
ALTER TABLE T ALTER COLUMN WIDE TYPE VARCHAR(60);

//modify field NARROW [size] 
ALTER TABLE T DROP NARROW;
ALTER TABLE T ADD NARROW VARCHAR(20) COLLATE UNICODE;
== precision and scale
//modify field PRICE [size] 
ALTER TABLE T ALTER COLUMN PRICE TYPE NUMERIC(15,2);

//modify field RATE [size] 
ALTER TABLE T ALTER COLUMN RATE TYPE DECIMAL(12,2);
== defaults
//modify field QTY [default] 
ALTER TABLE T ALTER COLUMN QTY SET DEFAULT NULL;

//modify field NAME [default] 
ALTER TABLE T ALTER COLUMN NAME SET DEFAULT '';

//modify field KIND [default] 
ALTER TABLE T ALTER COLUMN KIND SET DEFAULT 7;
== not null
//modify field A [nullable] 
ALTER TABLE T ALTER COLUMN A SET NOT NULL;

//modify field B [nullable] 
ALTER TABLE T ALTER COLUMN B DROP NOT NULL;
== primary key change
//delete primary key(s)
ALTER TABLE T DROP CONSTRAINT INTEG_4;

//add primary key(s)
ALTER TABLE T ADD PRIMARY KEY (CODE);
== index changes
//drop index T_X2
DROP INDEX  T_X2;

//create index T_X3
CREATE UNIQUE  DESC INDEX T_X3 ON T(B);

//create index T_X4
CREATE ASC INDEX T_X4 ON T(C,A);
== foreign key changes
//delete foreign key constraint INTEG_4
ALTER TABLE T DROP CONSTRAINT INTEG_4 ; 

//add foreign key constraint
ALTER TABLE T ADD FOREIGN KEY (REF_B) REFERENCES REF (ID) ON UPDATE CASCADE ;
== check changes
//drop check constraint CK_QTY_T
ALTER TABLE T DROP CONSTRAINT CK_QTY_T;

//add field SHIP_QTY
ALTER TABLE T ADD SHIP_QTY INTEGER;

//add check constraint CK_SHIP_QTY_T
ALTER TABLE T ADD CONSTRAINT CK_SHIP_QTY_T CHECK(SHIP_QTY <= 100) ;
