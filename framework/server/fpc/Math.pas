{ Free Pascal's Math under its own name, for sources that name it in their
  uses; SystemUtilities declares the same routines for the framework's
  units. }
unit Math; ['External=Math'];

interface

function Max(A, B: Int64): Int64; overload; ['External=Math'];
function Max(A, B: Double): Double; overload; ['External=Math'];
function Min(A, B: Int64): Int64; overload; ['External=Math'];
function Min(A, B: Double): Double; overload; ['External=Math'];
function Power(Base, Exponent: Double): Double; ['External=Math'];
function IntPower(Base: Double; Exponent: Integer): Double; ['External=Math'];
function Ceil(X: Double): Integer; ['External=Math'];
function Floor(X: Double): Integer; ['External=Math'];
function Log10(X: Double): Double; ['External=Math'];
function Log2(X: Double): Double; ['External=Math'];
function Tan(X: Double): Double; ['External=Math'];
function ArcSin(X: Double): Double; ['External=Math'];
function ArcCos(X: Double): Double; ['External=Math'];
function Sign(X: Double): Integer; ['External=Math'];
function InRange(Value, AMin, AMax: Int64): Boolean; ['External=Math'];
function EnsureRange(Value, AMin, AMax: Int64): Int64; ['External=Math'];
function SimpleRoundTo(Value: Double; Digits: Integer = -2): Double; ['External=Math'];

implementation

end.
