using System;

namespace Accounts
{
    public class Account
    {
        private string holder;
        private double funds;
        private int deposits;

        public Account()
        {
            holder = "nobody";
            funds = 0;
            deposits = 0;
        }

        public string Owner
        {
            get { return holder; }
            set { holder = value; }
        }

        public double Balance
        {
            get { return funds; }
        }

        public virtual void Deposit(double amount)
        {
            if (amount <= 0)
            {
                throw new ArgumentException("Amount must be positive");
            }
            funds += amount;
            deposits++;
        }

        public bool IsEmpty()
        {
            return funds == 0;
        }

        public long Count()
        {
            return deposits;
        }
    }

    public class Savings : Account
    {
        private double rate;
        private char grade;

        public Savings()
        {
            rate = 0.5;
            grade = 'A';
        }

        public override void Deposit(double amount)
        {
            base.Deposit(amount);
            if ((amount > 1000) && (grade == 'A'))
            {
                rate = rate + 0.25;
            }
        }

        public double Rate()
        {
            return rate;
        }
    }
}
