{ Methods that the run time attaches to the base types. None is declared
  yet: the unit exists so that every unit's implicit uses resolve.

  Declarations only: the JavaScript run-time library's file systemhelpermethods.js
  implements them under these names. }
unit SystemHelperMethods; ['External=systemhelpermethods'];

interface

implementation

end.
