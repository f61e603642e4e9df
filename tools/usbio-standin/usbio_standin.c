/*
 * A stand-in for the USBIO kernel driver, for tests only: it plays one or more USB devices so
 * that the agent's real device-setup and device I/O road can be driven end to end. It answers
 * the two requests the agent makes (driver information, descriptors) from values that the test
 * writes below the service key before it starts the driver:
 *
 *   <service key>\Device0 .. Device7
 *     Link     REG_SZ     name under \??\ (an interface path without the leading \\?\)
 *     Vendor   REG_DWORD  idVendor
 *     Product  REG_DWORD  idProduct
 *     Text     REG_SZ     string descriptor 5 (missing: the device has no such string)
 *     Language REG_DWORD  the one language of string descriptor 0 (default 0x0409)
 *     Version  REG_DWORD  the interface version of the driver information (default 0x0230)
 *     Fault    REG_DWORD  0 none; 1 descriptor requests never complete (until cancelled);
 *                         2 the device is absent (no device object and no link)
 *
 * The descriptor request uses direct output, as the real driver's does: the reply is written
 * through the request's MDL, never into the system buffer, so a request that succeeds shows that
 * the caller's buffer reached the driver.
 */
#include <ntddk.h>

#define STANDIN_MAX_DEVICES 8
#define STANDIN_TAG 0x6E497355u
#define STANDIN_MAX_TEXT 1024 /* characters; more than any descriptor holds, on purpose */

#define IOCTL_GET_DRIVER_INFO 0x8094206C
#define IOCTL_GET_DESCRIPTOR 0x80942006

#define FAULT_NONE 0
#define FAULT_DESCRIPTOR_HANGS 1
#define FAULT_ABSENT 2

typedef struct {
    USHORT vendor;
    USHORT product;
    USHORT language;
    USHORT version;
    ULONG fault;
    BOOLEAN hasText;
    USHORT textLength; /* characters */
    WCHAR text[STANDIN_MAX_TEXT];
    WCHAR linkBuffer[256];
    UNICODE_STRING link;
    PIRP pending; /* the one descriptor request held back under FAULT_DESCRIPTOR_HANGS */
} STANDIN_DEVICE;

static ULONG ReadDword(HANDLE key, PCWSTR name, ULONG fallback) {
    UNICODE_STRING valueName;
    UCHAR buffer[sizeof(KEY_VALUE_PARTIAL_INFORMATION) + sizeof(ULONG)];
    PKEY_VALUE_PARTIAL_INFORMATION info = (PKEY_VALUE_PARTIAL_INFORMATION)buffer;
    ULONG length = 0;
    RtlInitUnicodeString(&valueName, name);
    if (!NT_SUCCESS(ZwQueryValueKey(key, &valueName, KeyValuePartialInformation, info,
                                    sizeof buffer, &length)) ||
        info->Type != REG_DWORD || info->DataLength != sizeof(ULONG)) {
        return fallback;
    }
    return *(ULONG*)info->Data;
}

/* Reads a REG_SZ into `text` (at most `capacity` characters, no terminator kept); the number of
 * characters, or -1 when the value is missing or of another type. */
static LONG ReadText(HANDLE key, PCWSTR name, WCHAR* text, ULONG capacity) {
    UNICODE_STRING valueName;
    ULONG size = sizeof(KEY_VALUE_PARTIAL_INFORMATION) + (capacity + 1) * sizeof(WCHAR);
    PKEY_VALUE_PARTIAL_INFORMATION info = ExAllocatePoolWithTag(PagedPool, size, STANDIN_TAG);
    ULONG length = 0, count = 0;
    LONG result = -1;
    if (!info) {
        return -1;
    }
    RtlInitUnicodeString(&valueName, name);
    if (NT_SUCCESS(
            ZwQueryValueKey(key, &valueName, KeyValuePartialInformation, info, size, &length)) &&
        info->Type == REG_SZ) {
        const WCHAR* data = (const WCHAR*)info->Data;
        ULONG available = info->DataLength / sizeof(WCHAR);
        while (count < available && count < capacity && data[count] != 0) {
            text[count] = data[count];
            ++count;
        }
        result = (LONG)count;
    }
    ExFreePoolWithTag(info, STANDIN_TAG);
    return result;
}

static NTSTATUS Complete(PIRP irp, NTSTATUS status, ULONG_PTR information) {
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

static VOID CancelPending(PDEVICE_OBJECT deviceObject, PIRP irp) {
    STANDIN_DEVICE* device = deviceObject->DeviceExtension;
    IoReleaseCancelSpinLock(irp->CancelIrql);
    InterlockedCompareExchangePointer((PVOID*)&device->pending, NULL, irp);
    Complete(irp, STATUS_CANCELLED, 0);
}

/* Writes descriptor `type`/`index` of the device into `out`; the number of bytes written, or -1
 * when the device has no such descriptor. A descriptor longer than `outSize` is cut, as a device
 * cuts a reply to the length asked for. */
static LONG Descriptor(const STANDIN_DEVICE* device, UCHAR type, UCHAR index, UCHAR* out,
                       ULONG outSize) {
    UCHAR reply[2 + 2 * STANDIN_MAX_TEXT];
    ULONG size = 0, i;
    if (type == 1 && index == 0) {
        static const UCHAR layout[18] = {18, 1, 0x00, 0x02, 0xFF, 0xFF, 0xFF, 64, 0,
                                         0,  0, 0,    0x00, 0x01, 0,    0,    5,  1};
        RtlCopyMemory(reply, layout, sizeof layout);
        reply[8] = (UCHAR)(device->vendor & 0xFF);
        reply[9] = (UCHAR)(device->vendor >> 8);
        reply[10] = (UCHAR)(device->product & 0xFF);
        reply[11] = (UCHAR)(device->product >> 8);
        size = sizeof layout;
    } else if (type == 3 && index == 0) {
        reply[0] = 4;
        reply[1] = 3;
        reply[2] = (UCHAR)(device->language & 0xFF);
        reply[3] = (UCHAR)(device->language >> 8);
        size = 4;
    } else if (type == 3 && index == 5 && device->hasText) {
        size = 2 + 2 * (ULONG)device->textLength;
        reply[0] = (UCHAR)(size > 0xFF ? 0xFF : size); /* the length field has one byte */
        reply[1] = 3;
        for (i = 0; i < device->textLength; ++i) {
            reply[2 + 2 * i] = (UCHAR)(device->text[i] & 0xFF);
            reply[3 + 2 * i] = (UCHAR)(device->text[i] >> 8);
        }
    } else {
        return -1;
    }
    if (size > outSize) {
        size = outSize;
    }
    RtlCopyMemory(out, reply, size);
    return (LONG)size;
}

static NTSTATUS DispatchControl(PDEVICE_OBJECT deviceObject, PIRP irp) {
    STANDIN_DEVICE* device = deviceObject->DeviceExtension;
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    ULONG code = stack->Parameters.DeviceIoControl.IoControlCode;
    ULONG inSize = stack->Parameters.DeviceIoControl.InputBufferLength;
    ULONG outSize = stack->Parameters.DeviceIoControl.OutputBufferLength;
    UCHAR* out = NULL;
    const UCHAR* in;
    LONG written;

    if (code == IOCTL_GET_DRIVER_INFO) {
        UCHAR info[12] = {0};
        ULONG size = outSize < sizeof info ? outSize : sizeof info;
        info[0] = (UCHAR)(device->version & 0xFF);
        info[1] = (UCHAR)(device->version >> 8);
        info[8] = 0x30; /* capability bits 4 and 5 */
        RtlCopyMemory(irp->AssociatedIrp.SystemBuffer, info, size);
        return Complete(irp, STATUS_SUCCESS, size);
    }
    if (code != IOCTL_GET_DESCRIPTOR) {
        return Complete(irp, STATUS_INVALID_DEVICE_REQUEST, 0);
    }
    if (inSize < 8) {
        return Complete(irp, STATUS_INVALID_PARAMETER, 0);
    }
    in = irp->AssociatedIrp.SystemBuffer;
    if (irp->MdlAddress) {
        out = MmGetSystemAddressForMdlSafe(irp->MdlAddress, NormalPagePriority);
    }
    if (!out || outSize == 0) {
        return Complete(irp, STATUS_INVALID_USER_BUFFER, 0);
    }
    if (device->fault == FAULT_DESCRIPTOR_HANGS) {
        if (InterlockedCompareExchangePointer((PVOID*)&device->pending, irp, NULL) != NULL) {
            return Complete(irp, STATUS_DEVICE_BUSY, 0);
        }
        IoMarkIrpPending(irp);
        IoSetCancelRoutine(irp, CancelPending);
        if (irp->Cancel && IoSetCancelRoutine(irp, NULL) != NULL) {
            InterlockedCompareExchangePointer((PVOID*)&device->pending, NULL, irp);
            Complete(irp, STATUS_CANCELLED, 0);
        }
        return STATUS_PENDING;
    }
    written = Descriptor(device, in[4], in[5], out, outSize);
    if (written < 0) {
        return Complete(irp, STATUS_UNSUCCESSFUL, 0);
    }
    return Complete(irp, STATUS_SUCCESS, (ULONG_PTR)written);
}

/* A handle closed with a request still held back: hand the request back cancelled, so that
 * nothing waits on it for ever. */
static NTSTATUS DispatchCleanup(PDEVICE_OBJECT deviceObject, PIRP irp) {
    STANDIN_DEVICE* device = deviceObject->DeviceExtension;
    PIRP pending = InterlockedExchangePointer((PVOID*)&device->pending, NULL);
    if (pending && IoSetCancelRoutine(pending, NULL) != NULL) {
        Complete(pending, STATUS_CANCELLED, 0);
    }
    return Complete(irp, STATUS_SUCCESS, 0);
}

static NTSTATUS DispatchSuccess(PDEVICE_OBJECT deviceObject, PIRP irp) {
    (void)deviceObject;
    return Complete(irp, STATUS_SUCCESS, 0);
}

static VOID Unload(PDRIVER_OBJECT driver) {
    PDEVICE_OBJECT deviceObject = driver->DeviceObject;
    while (deviceObject) {
        PDEVICE_OBJECT next = deviceObject->NextDevice;
        STANDIN_DEVICE* device = deviceObject->DeviceExtension;
        IoDeleteSymbolicLink(&device->link);
        IoDeleteDevice(deviceObject);
        deviceObject = next;
    }
}

static NTSTATUS CreateOne(PDRIVER_OBJECT driver, HANDLE key, ULONG number) {
    static const WCHAR prefix[] = L"\\??\\";
    WCHAR nameBuffer[64];
    UNICODE_STRING name;
    PDEVICE_OBJECT deviceObject = NULL;
    STANDIN_DEVICE* device;
    LONG linkLength, textLength;
    ULONG prefixLength = (sizeof prefix / sizeof(WCHAR)) - 1;
    NTSTATUS status;

    if (ReadDword(key, L"Fault", FAULT_NONE) == FAULT_ABSENT) {
        return STATUS_SUCCESS;
    }
    static const WCHAR base[] = L"\\Device\\FwUsbIoStandin";
    RtlCopyMemory(nameBuffer, base, sizeof base);
    nameBuffer[(sizeof base / sizeof(WCHAR)) - 1] = (WCHAR)(L'0' + number);
    nameBuffer[sizeof base / sizeof(WCHAR)] = 0;
    RtlInitUnicodeString(&name, nameBuffer);
    status = IoCreateDevice(driver, sizeof(STANDIN_DEVICE), &name, FILE_DEVICE_UNKNOWN, 0, FALSE,
                            &deviceObject);
    if (!NT_SUCCESS(status)) {
        return status;
    }
    device = deviceObject->DeviceExtension;
    RtlZeroMemory(device, sizeof *device);
    device->vendor = (USHORT)ReadDword(key, L"Vendor", 0);
    device->product = (USHORT)ReadDword(key, L"Product", 0);
    device->language = (USHORT)ReadDword(key, L"Language", 0x0409);
    device->version = (USHORT)ReadDword(key, L"Version", 0x0230);
    device->fault = ReadDword(key, L"Fault", FAULT_NONE);
    textLength = ReadText(key, L"Text", device->text, STANDIN_MAX_TEXT);
    device->hasText = textLength >= 0;
    device->textLength = (USHORT)(textLength > 0 ? textLength : 0);

    RtlCopyMemory(device->linkBuffer, prefix, prefixLength * sizeof(WCHAR));
    linkLength = ReadText(key, L"Link", device->linkBuffer + prefixLength,
                          (sizeof device->linkBuffer / sizeof(WCHAR)) - prefixLength - 1);
    if (linkLength <= 0) {
        IoDeleteDevice(deviceObject);
        return STATUS_INVALID_PARAMETER;
    }
    device->link.Buffer = device->linkBuffer;
    device->link.Length = (USHORT)((prefixLength + linkLength) * sizeof(WCHAR));
    device->link.MaximumLength = sizeof device->linkBuffer;
    status = IoCreateSymbolicLink(&device->link, &name);
    if (!NT_SUCCESS(status)) {
        IoDeleteDevice(deviceObject);
        return status;
    }
    deviceObject->Flags |= DO_DIRECT_IO;
    deviceObject->Flags &= ~DO_DEVICE_INITIALIZING;
    return STATUS_SUCCESS;
}

NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registryPath) {
    OBJECT_ATTRIBUTES attributes;
    HANDLE serviceKey = NULL;
    ULONG number;
    NTSTATUS status;

    driver->MajorFunction[IRP_MJ_CREATE] = DispatchSuccess;
    driver->MajorFunction[IRP_MJ_CLOSE] = DispatchSuccess;
    driver->MajorFunction[IRP_MJ_CLEANUP] = DispatchCleanup;
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = DispatchControl;
    driver->DriverUnload = Unload;

    InitializeObjectAttributes(&attributes, registryPath, OBJ_CASE_INSENSITIVE, NULL, NULL);
    status = ZwOpenKey(&serviceKey, KEY_READ, &attributes);
    if (!NT_SUCCESS(status)) {
        return status;
    }
    for (number = 0; number < STANDIN_MAX_DEVICES; ++number) {
        WCHAR subkeyBuffer[16];
        UNICODE_STRING subkey;
        HANDLE deviceKey = NULL;
        static const WCHAR base[] = L"Device";
        RtlCopyMemory(subkeyBuffer, base, sizeof base);
        subkeyBuffer[(sizeof base / sizeof(WCHAR)) - 1] = (WCHAR)(L'0' + number);
        subkeyBuffer[sizeof base / sizeof(WCHAR)] = 0;
        RtlInitUnicodeString(&subkey, subkeyBuffer);
        InitializeObjectAttributes(&attributes, &subkey, OBJ_CASE_INSENSITIVE, serviceKey, NULL);
        if (!NT_SUCCESS(ZwOpenKey(&deviceKey, KEY_READ, &attributes))) {
            continue;
        }
        status = CreateOne(driver, deviceKey, number);
        ZwClose(deviceKey);
        if (!NT_SUCCESS(status)) {
            Unload(driver);
            ZwClose(serviceKey);
            return status;
        }
    }
    ZwClose(serviceKey);
    return STATUS_SUCCESS;
}
