{ Free Pascal's StrUtils under its own name, for sources that name it in
  their uses; SystemUtilities declares the same routines for the framework's
  units. }
unit StrUtils; ['External=StrUtils'];

interface

function LeftStr(const S: String; Count: Integer): String; ['External=StrUtils'];
function RightStr(const S: String; Count: Integer): String; ['External=StrUtils'];
function MidStr(const S: String; Start, Count: Integer): String; ['External=StrUtils'];
function StartsText(const SubText, Text: String): Boolean; ['External=StrUtils'];
function EndsText(const SubText, Text: String): Boolean; ['External=StrUtils'];
function ContainsText(const Text, SubText: String): Boolean; ['External=StrUtils'];
function StartsStr(const SubText, Text: String): Boolean; ['External=StrUtils'];
function EndsStr(const SubText, Text: String): Boolean; ['External=StrUtils'];
function ContainsStr(const Text, SubText: String): Boolean; ['External=StrUtils'];
function ReplaceStr(const Text, FromText, ToText: String): String; ['External=StrUtils'];
function ReplaceText(const Text, FromText, ToText: String): String; ['External=StrUtils'];
function ReverseString(const S: String): String; ['External=StrUtils'];
function DupeString(const Text: String; Count: Integer): String; ['External=StrUtils'];
function PosEx(const SubStr, S: String; Offset: Integer = 1): Integer; ['External=StrUtils'];

implementation

end.
