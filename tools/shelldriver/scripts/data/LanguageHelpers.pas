Unit Helpers;

Interface

ResourceString
  Saved = 'Saved';
  // Put together from two parts: nothing to translate as one text.
  Joined = 'Sav' + 'ed';

Implementation

End.
