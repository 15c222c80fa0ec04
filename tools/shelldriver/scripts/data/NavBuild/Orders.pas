unit Orders;

interface

implementation

end.
