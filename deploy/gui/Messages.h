// The deployment wizard's texts, each written once.
#pragma once

namespace bravel::deploy::gui::messages {

// Holds the wizard's wording as inline constexpr char arrays, which several sources can include
// without clashing definitions. Texts with %s are patterns that need one string argument through
// rtl::Format; the others are shown as they stand. Line breaks are part of the texts, "\r\n" in
// the messages and plain "\n" in the conditions.
inline constexpr char StillWorking[] = "The wizard is still working.\r\n\r\nAre you sure you want to cancel?";
inline constexpr char Working[] = "Working...";
inline constexpr char LogOnInformation[] =
    "This wizard will automatically deploy your Web Application on your target Bravel Application Server.";

// Target site and server pages.
inline constexpr char SelectTargetSite[] = "Please select  atergt site";
inline constexpr char SiteServerDown[] =
    "The target server that hosts this site is unavailable for auto-deployment.\r\nPlease try again after some time.";
inline constexpr char OwnServerDown[] =
    "The target server is temporarily unavailable for auto-deployment.\r\nPlease try again after some time.";
// Also stands in as the server's name on the finish page when the deployment is not direct and no
// server of the account matches the agent's domain.
inline constexpr char BravelSpaceServers[] = "BravelSpace Servers";
inline constexpr char Unavailable[] = "Unavailable";
inline constexpr char DemonstrationInfo[] =
    "For evaluation purposes only. Demo sites are temporary and are recycled frequently without prior notice.";
inline constexpr char DevelopmentInfo[] =
    "Sites deployed under development mode are not backed up and cannot be assigned secondary domain names.";
inline constexpr char ProductionInfo[] =
    "Recommended for all sites that have moved out of development phase and work with real-world data.";
inline constexpr char NoServerInRegion[] = "Currently there is no server available in %s for hosting this project.";
inline constexpr char ServerUnable[] = "%s is unable to host this project. ";

// Action, name and files pages and the synchronisation dialog.
inline constexpr char SelectAnAction[] = "Please select an action";
inline constexpr char DomainUsed[] = "Domain name \"%s\" already used!";
// Asked only while step 7 is not done; once it is, the files page opens its dialog without asking.
inline constexpr char CompileDelay[] = "There will be a short delay while your project is compiled. Continue?";
inline constexpr char CannotUpload[] =
    "The file \"%s\" cannot be uploaded to the server.\r\n\r\nThis file does not exist on the local machine.\r\n\r\n"
    "Hint: if you have recently added this file, click Recalculate to regenerate the list of file synchronization "
    "actions.\r\nAny changes you have already made to the synchronization actions will be lost.";
inline constexpr char CannotDelete[] =
    "The file \"%s\" cannot be deleted from the server.\r\n\r\nThis file exists only on the local machine.";
inline constexpr char SyncCaption[] = "File Synchronization Actions";

// Site utility page.
inline constexpr char ProductionOnly[] = "Only available for sites that are deployed in production mode.";
inline constexpr char SelectDomainFirst[] = "Please select a domain name first!";
// Shown only when the share list has entries but none is selected; with an empty list the page
// stays silent.
inline constexpr char SelectUserFirst[] = "Please select a user first!";
// Ownership is tested before the mode, so a demonstration site owned by someone else gets this
// text and not the next one.
inline constexpr char ShareOwnerOnly[] = "A Site can only be shared by its original owner.";
inline constexpr char ShareNotDemo[] = "A site for demonstration can not be shared.";
// Goes into the page's status label, because the download goes on after the click has been
// handled.
inline constexpr char BackupRunning[] = "Downloading site backup, please wait...";
inline constexpr char BackupDone[] = "Site backup completed.";
inline constexpr char BackupCreated[] = "A backup copy of the site was successfully created.";

// Agreement and finish pages.
inline constexpr char MustAgree[] =
    "You must read and agree with the Conditions of Use before you can continue with deployment.";
// The argument brings its own preposition: "UPDATE the selected site on" gives "The wizard is now
// ready to UPDATE the selected site on the target server."
inline constexpr char ReadyTo[] = "The wizard is now ready to %s the target server.\r\n";
inline constexpr char LaunchedNotStarted[] =
    "Your Site was Launched Successfully.\r\nYour Site could not be started.\r\n\r\n\r\n";
inline constexpr char NotLaunched[] = "Your Site was not Launched.\r\n\r\n\r\n";
inline constexpr char LogLineHead[] = "<Deployment Waizrd>";
// The literals join into one string shown in a plain text box, so each clause has to end with its
// own "\n".
inline constexpr char ConditionsOfUse[] =
    "Bravel Integrated Hosting runs the applications its users deploy on servers it operates.\n\n"
    "1. You are responsible for the applications you deploy and for the data they hold.\n"
    "2. Sites in demonstration mode are temporary and may be removed without notice.\n"
    "3. Sites in development mode are not backed up.\n"
    "4. You keep your account's password secret; every deployment made with it is yours.\n"
    "5. The service may suspend a site that harms other sites, the servers or third parties.\n";

} // namespace bravel::deploy::gui::messages
