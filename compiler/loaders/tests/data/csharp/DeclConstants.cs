// outside-check: skip (constants at namespace level, set and record constants; an error case).
// Constants: plain, typed, private, arrays, records, sets and ranges.
namespace DeclConstants {
  const Limit = 10;
  public const string Title = "Bravel";
  private const Hidden = Limit * 2;
  PUBLIC const Shown = -1;
  const int[3] Primes = {2, 3, 5};
  const TPoint Origin = struct { X = 0; Y = 0 };
  const Letters = ['a'..'z', '_'];
  const Tab = "\t";
  const Bad = struct { X = 1; };
}
