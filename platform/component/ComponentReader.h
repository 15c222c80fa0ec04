// Writing a component tree to the binary component stream and reading it
// back into live components, through the reflection registry.
#pragma once

namespace bravel::rtl {
class TStream;
}

namespace bravel::component {

class TBinaryReader;
class TBinaryWriter;
class TCollection;
class TComponent;
class TPersistent;

// The signature and the component with its published properties (those
// stored and different from their defaults, then its own defined ones) and
// its children. The same tree always gives the same bytes. Main thread.
void WriteComponent(rtl::TStream &stream, TComponent &root);

// Reads a stream written by WriteComponent into root: its name,
// properties and children (an owned child of the same name and class is
// read into, others are created from the registry). Component references
// are resolved once the tree is read, then every read component gets
// Loaded. A failure frees every child it created and raises EReadError.
void ReadComponent(rtl::TStream &stream, TComponent &root);

// The signature, a Collection kind byte and the collection's items.
void ReadCollection(rtl::TStream &stream, TCollection &collection);

// One object's properties as a component stream writes them (no markers
// around them: the caller writes its own), and reading them back up to
// and including the end marker. For streams of lists of objects that are
// no components (collection items kept in a file of their own).
void WriteObjectProperties(TBinaryWriter &writer, TPersistent &instance);
void ReadObjectProperties(TBinaryReader &reader, TPersistent &instance);

} // namespace bravel::component
