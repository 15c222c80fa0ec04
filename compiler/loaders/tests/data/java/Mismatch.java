// outside-check: skip (members at package level; an error case).
// The package names another module; text after the last section.
package OtherName;
int Count;
} int After;
