{ String, date and number utilities beyond the System unit.

  Declarations only: the hand-written Free Pascal units that the External
  attributes name implement them. }
unit SystemUtilities; ['External=rtutils'];

interface

const
  NilDateTime = -693594.0; ['External=rtutils'];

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
function RemoveQuoteMark(const S: String): String; ['External=rtutils'];
function HTMLEncode(const S: String): String; ['External=rtutils'];
function StringsEqual(const A, B: String): Boolean; ['External=rtutils'];

function IncDay(const Value: TDateTime; Days: Integer = 1): TDateTime; ['External=DateUtils'];
function IncYear(const Value: TDateTime; Years: Integer = 1): TDateTime; ['External=DateUtils'];
function IncHour(const Value: TDateTime; Hours: Int64 = 1): TDateTime; ['External=DateUtils'];
function IncMinute(const Value: TDateTime; Minutes: Int64 = 1): TDateTime; ['External=DateUtils'];
function DaysBetween(const Now, Then: TDateTime): Integer; ['External=DateUtils'];
function YearOf(const Value: TDateTime): Word; ['External=DateUtils'];
function MonthOf(const Value: TDateTime): Word; ['External=DateUtils'];
function DayOf(const Value: TDateTime): Word; ['External=DateUtils'];
function HourOf(const Value: TDateTime): Word; ['External=DateUtils'];
function MinuteOf(const Value: TDateTime): Word; ['External=DateUtils'];
function SecondOf(const Value: TDateTime): Word; ['External=DateUtils'];
function UTCNow: TDateTime; ['External=rtutils'];

function Max(A, B: Int64): Int64; overload; ['External=Math'];
function Max(A, B: Double): Double; overload; ['External=Math'];
function Min(A, B: Int64): Int64; overload; ['External=Math'];
function Min(A, B: Double): Double; overload; ['External=Math'];
function Power(Base, Exponent: Double): Double; ['External=Math'];
function Ceil(X: Double): Integer; ['External=Math'];
function Floor(X: Double): Integer; ['External=Math'];
function Log10(X: Double): Double; ['External=Math'];

implementation

end.
