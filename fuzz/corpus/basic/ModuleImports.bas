' Import clauses: one module per clause, the unit's public flag from the
' last clause, implicit units accepted silently, the unit itself refused.
Imports Helpers
Imports System
Imports ModuleImports
Imports Helpers
Imports Tools, Extra
Using Tools
NAMESPACE moduleimports

Dim Ready As Boolean

Initialization
  Ready = True
End Initialization

Finalization
  Ready = False
End Finalization

End Namespace
{"uk=interface Impl", "ma = static"}
