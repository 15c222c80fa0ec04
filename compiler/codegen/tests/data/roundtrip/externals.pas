{ Declarations implemented by outside units: the unit's, a class's and a
  type's "External" attributes. }
unit externals; ['External=rtserver'];

interface

type
  TOutside = class(TObject)
  public
    function Name: String;
  end; ['External=rthttp'];
  TOutsideClass = class of TOutside; ['External=rtserver'];

implementation

end.
