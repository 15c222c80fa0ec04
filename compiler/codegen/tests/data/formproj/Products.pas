unit Products;

interface

uses
  SystemClasses, SystemDatabase;

type
  ProductsProvider = class(TDBProvider)
  end; ['WSWrite=false','WSPublished=false'];

implementation

end.
