// outside-check: skip (members at namespace level).
// The namespace names another module: reported, and the unit takes it.
namespace OtherName {
  int Count;
}
