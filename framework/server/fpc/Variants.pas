{ Free Pascal's Variants under its own name, for sources that name it in
  their uses: Variant is declared in the System unit. }
unit Variants; ['External=Variants'];

interface

implementation

end.
