' A namespace that names another unit keeps the unit's own name.
Namespace OtherName

Const One = 1

End Namespace
