Namespace Helpers
End Namespace
