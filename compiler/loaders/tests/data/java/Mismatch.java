// The package names another module; text after the last section.
package OtherName;
int Count;
} int After;
