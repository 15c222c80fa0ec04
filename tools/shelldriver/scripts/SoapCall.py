"""One operation of a running program called by an outside SOAP client.

zeep reads the project's published WSDL document and calls OPERATION at
ADDRESS (the run's port, whatever port the document names) with the
arguments of the JSON object; the answer is printed as JSON, a fault as
"Fault: " and its text.

usage: SoapCall.py WSDL ADDRESS OPERATION [ARGUMENTS-JSON]
"""
import json
import sys

import zeep
import zeep.exceptions
import zeep.helpers


def main():
    wsdl, address, operation = sys.argv[1:4]
    arguments = json.loads(sys.argv[4]) if len(sys.argv) > 4 else {}
    client = zeep.Client(wsdl)
    binding = next(iter(client.wsdl.bindings))
    service = client.create_service(binding, address)
    try:
        answer = getattr(service, operation)(**arguments)
    except zeep.exceptions.Fault as fault:
        print('Fault: ' + fault.message)
        return 1
    print(json.dumps(zeep.helpers.serialize_object(answer, dict), default=str, sort_keys=True))
    return 0


if __name__ == '__main__':
    sys.exit(main())
