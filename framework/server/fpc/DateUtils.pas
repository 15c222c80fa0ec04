{ Free Pascal's DateUtils under its own name, for sources that name it in
  their uses; SystemUtilities declares the same routines for the framework's
  units. }
unit DateUtils; ['External=DateUtils'];

interface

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

implementation

end.
