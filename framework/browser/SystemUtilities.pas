{ String, date and number utilities beyond the System unit.

  Declarations only: the JavaScript run-time library's file systemutilities.js
  implements them under these names. }
unit SystemUtilities; ['External=systemutilities'];

interface

const
  NilDateTime = -693594.0; ['External=systemutilities'];

function LeftStr(const S: String; Count: Integer): String; ['External=systemutilities'];
function RightStr(const S: String; Count: Integer): String; ['External=systemutilities'];
function MidStr(const S: String; Start, Count: Integer): String; ['External=systemutilities'];
function StartsText(const SubText, Text: String): Boolean; ['External=systemutilities'];
function EndsText(const SubText, Text: String): Boolean; ['External=systemutilities'];
function ContainsText(const Text, SubText: String): Boolean; ['External=systemutilities'];
function StartsStr(const SubText, Text: String): Boolean; ['External=systemutilities'];
function EndsStr(const SubText, Text: String): Boolean; ['External=systemutilities'];
function ContainsStr(const Text, SubText: String): Boolean; ['External=systemutilities'];
function ReplaceStr(const Text, FromText, ToText: String): String; ['External=systemutilities'];
function ReplaceText(const Text, FromText, ToText: String): String; ['External=systemutilities'];
function ReverseString(const S: String): String; ['External=systemutilities'];
function DupeString(const Text: String; Count: Integer): String; ['External=systemutilities'];
function PosEx(const SubStr, S: String; Offset: Integer = 1): Integer; ['External=systemutilities'];
function RemoveQuoteMark(const S: String): String; ['External=systemutilities'];
{ Whether two texts are equal without regard to case. }
function StringsEqual(const A, B: String): Boolean; ['External=systemutilities'];

function IncDay(const Value: TDateTime; Days: Integer = 1): TDateTime; ['External=systemutilities'];
function IncYear(const Value: TDateTime; Years: Integer = 1): TDateTime; ['External=systemutilities'];
function IncHour(const Value: TDateTime; Hours: Int64 = 1): TDateTime; ['External=systemutilities'];
function IncMinute(const Value: TDateTime; Minutes: Int64 = 1): TDateTime; ['External=systemutilities'];
function DaysBetween(const Now, Then: TDateTime): Integer; ['External=systemutilities'];
function YearOf(const Value: TDateTime): Word; ['External=systemutilities'];
function MonthOf(const Value: TDateTime): Word; ['External=systemutilities'];
function DayOf(const Value: TDateTime): Word; ['External=systemutilities'];
function HourOf(const Value: TDateTime): Word; ['External=systemutilities'];
function MinuteOf(const Value: TDateTime): Word; ['External=systemutilities'];
function SecondOf(const Value: TDateTime): Word; ['External=systemutilities'];
function UTCNow: TDateTime; ['External=systemutilities'];

function Max(A, B: Int64): Int64; overload; ['External=systemutilities'];
function Max(A, B: Double): Double; overload; ['External=systemutilities'];
function Min(A, B: Int64): Int64; overload; ['External=systemutilities'];
function Min(A, B: Double): Double; overload; ['External=systemutilities'];
function Power(Base, Exponent: Double): Double; ['External=systemutilities'];
function Ceil(X: Double): Integer; ['External=systemutilities'];
function Floor(X: Double): Integer; ['External=systemutilities'];
function Log10(X: Double): Double; ['External=systemutilities'];

implementation

end.
