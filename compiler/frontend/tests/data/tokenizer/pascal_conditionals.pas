program Cond;
{$IFDEF DEBUG} a1 {$ELSE} b1 {$ENDIF}
{$ifndef DEBUG} c1 {$else} d1 {$endif}
{$IFDEF NOPE}
  {$IFDEF DEBUG} e1 {$ELSE} f1 {$ENDIF}
  {$DEFINE HIDDEN}
{$ELSE}
  g1
  {$ELSE} h1
{$ENDIF}
{$IFDEF HIDDEN} i1 {$ENDIF}
{$define Later}{$IFDEF LATER} j1 {$ENDIF}
{$UNDEF later}{$IFDEF LATER} k1 {$ENDIF}
{$IF defined(DEBUG) and not defined(NOPE)} l1 {$ELSEIF defined(DEBUG)} m1 {$ELSE} n1 {$IFEND}
{$IF defined(NOPE)} o1 {$ELSEIF defined(DEBUG)} p1 {$ELSE} q1 {$ENDIF}
{$mode objfpc}{$H+}{$I+}
{ a comment
  {$DEFINE INSIDE}
  still comment } r1
{$IFDEF INSIDE} s1 {$ENDIF}
{$ENDIF} t1
