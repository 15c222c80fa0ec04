/* What the shop project's own database keeps beside the shared schema, in
   its tables' stored descriptions: the default the designer gave a column,
   and the orders' GUID column typed as the auto-numbered GUID it is. */
COMMENT ON TABLE CUSTOMERS IS '[$TEB_DEFAULTVAL]
NAME=O''Hara
';
COMMENT ON TABLE ORDERS IS '[$TEB_SUBTYPE]
BRN$GUID=1
';
COMMIT;
