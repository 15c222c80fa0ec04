{ The registry of serialisable classes (the classes themselves are in the
  System unit).

  Declarations only: the hand-written Free Pascal units that the External
  attributes name implement them. }
unit SystemSerialiser; ['External=rtserial'];

interface

uses
  SystemClasses;

const
  { The value of a text that was never given: an optional element left
    out when written, and what an absent element reads as. }
  NilString = #255'NIL'#255; ['External=rtserial'];

procedure RegisterSerializable(const Name: String; AClass: TClass); ['External=rtserial'];
function FindSerializableClass(const Name: String; Default: TClass): TClass; ['External=rtserial'];

implementation

end.
