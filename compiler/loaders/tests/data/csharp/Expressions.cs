// outside-check: skip (set constructors, "in", dereference and the Pascal operator precedence).
// Expressions: the levels and their codes, prefixes, literals, sets,
// designators with the mapped words, object creation and casts.
namespace Expressions {
  class TNode : TBase {
    TNode Next;
    void Visit(TNode Other) {
      int A, B, C;
      bool Ok;
      pointer P;
      A = -B * C + 2 / A % 3 - (A << 1) >> 2 ^ 1;
      Ok = A < B && C < A;
      Ok = (A < B) && (C < A);
      Ok = !Ok || A != B && A >= B || A <= C || A in [1, 2..4];
      Ok = Other is TNode;
      Other = Other as TNode;
      Ok = this.Next == null;
      base.Visit(Other);
      Other = new TNode();
      Other = new TNode(1, 2);
      Other = new Units.TNode(1).Make(2);
      Other.dispose();
      A = (int)B;
      A = (int)(B);
      A = (Other).Next.Count;
      A = (int)B + C;
      P = &A;
      A = *P;
      A = *(Other).Next;
      A = Items[1, 2](3);
      Ok = [] == [A];
      A = 'c' + "text" + 1.5e3 + $FF;
    }
  }
}
